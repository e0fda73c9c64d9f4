/*
 * Pure functions behind a hyperlink label that need no window. PlanHover turns one mouse move into
 * at most three ordered steps for the caller to carry out, and FitLinkRect moves the label's edges
 * using 64-bit sums cut back to 32 bits. DecodeRegistryText turns raw registry bytes into text,
 * and BuildFallbackCommand makes a command line from such a template. OpenErrorText wraps
 * OpenErrorReason, which names any unlisted code by its number.
 */
#include "link_rules.h"

uint32_t ChooseLinkColor(bool hover, bool opened, uint32_t normalColor, uint32_t openedColor,
                         uint32_t hoverColor) {
    if (hover) return hoverColor;
    if (opened) return openedColor;
    return normalColor;
}

bool LinkRectContains(const LinkRect& rect, int32_t x, int32_t y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

HoverPlan PlanHover(bool hovering, bool pointInside) {
    HoverPlan plan;
    // No branch adds more than three steps, so steps[3] never overflows.
    auto add = [&plan](HoverStep step) { plan.steps[plan.count++] = step; };
    if (!hovering) {
        add(HoverStep::setHover);
        add(HoverStep::redraw);
        add(HoverStep::captureMouse);
    } else if (!pointInside) {
        add(HoverStep::clearHover);
        add(HoverStep::releaseMouse);
        add(HoverStep::redraw);
    }
    return plan;
}

namespace {

// Window coordinates are 32-bit; sums beyond that range wrap as the
// platform's own arithmetic would, without undefined behaviour here.
int32_t Wrap32(int64_t value) {
    // Keeps only the low 32 bits of the 64-bit sum.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace

LinkRect FitLinkRect(const LinkRect& rect, int32_t textWidth, int32_t textHeight, uint32_t style) {
    LinkRect fitted = rect;
    if (style & kStyleCenterImage) {
        // Integer division in C++ truncates toward zero, as required.
        const int32_t d = Wrap32((int64_t{rect.bottom} - rect.top - textHeight) / 2);
        fitted.top = Wrap32(int64_t{rect.top} + d);
        fitted.bottom = Wrap32(int64_t{rect.bottom} - d);
    } else {
        // Without vertical centring the top edge stays and only the bottom moves.
        fitted.bottom = Wrap32(int64_t{rect.top} + textHeight);
    }
    if (style & kStyleCenter) {
        const int32_t d = Wrap32((int64_t{rect.right} - rect.left - textWidth) / 2);
        fitted.left = Wrap32(int64_t{rect.left} + d);
        fitted.right = Wrap32(int64_t{rect.right} - d);
    } else if (style & kStyleRight) {
        // A right-aligned label keeps its right edge and moves its left.
        fitted.left = Wrap32(int64_t{rect.right} - textWidth);
    } else {
        fitted.right = Wrap32(int64_t{rect.left} + textWidth);
    }
    return fitted;
}

Text16 BuildFallbackCommand(std::u16string_view commandTemplate, std::u16string_view target) {
    // The quoted form is tried first, so the cut falls before its opening quote rather than
    // between the quotes.
    size_t cut = commandTemplate.find(u"\"%1\"");
    if (cut == std::u16string_view::npos) cut = commandTemplate.find(u"%1");
    // With no placeholder the whole template is kept, and the target is appended after one space.
    if (cut == std::u16string_view::npos) cut = commandTemplate.size();
    Text16 command(commandTemplate.data(), cut);
    command += u' ';
    command += target;
    return command;
}

std::optional<Text16> DecodeRegistryText(uint32_t valueType, const uint8_t* data,
                                         size_t byteCount) {
    if (valueType != kRegistryString && valueType != kRegistryExpandString) return std::nullopt;
    if (byteCount == 0) return Text16();
    // Only reached with at least one byte, so null data here is refused rather than read.
    if (data == nullptr || byteCount % 2 != 0) return std::nullopt;
    const size_t units = byteCount / 2;
    Text16 text(units, u'\0');
    for (size_t i = 0; i < units; ++i) {
        // Bytes pair up little-endian: 0x41, 0x00 gives u'A'.
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    // units is at least one here, so back() is valid; the last unit must be the terminator.
    if (text.back() != u'\0') return std::nullopt;
    // Cuts at the first NUL, so anything after an embedded NUL is dropped.
    text.resize(std::u16string_view(text.c_str()).size());
    return text;
}

namespace {

Text16 UnknownErrorReason(int32_t code) {
    // Digits of the magnitude, least significant first; INT32_MIN has none
    // that fit in an int32_t, hence the 64-bit negation.
    int64_t magnitude = code < 0 ? -int64_t{code} : int64_t{code};
    Text16 digits;
    do {
        digits += static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    Text16 reason(u"Unknown Error (");
    if (code < 0) reason += u'-';
    // The digits were gathered least significant first; this walks them back to front. Code -7
    // gives "Unknown Error (-7) occurred."
    for (size_t i = digits.size(); i-- > 0;) reason += digits[i];
    reason += u") occurred.";
    return reason;
}

}  // namespace

Text16 OpenErrorReason(int32_t code) {
    switch (code) {
        case 0: return u"The operating system is out\nof memory or resources.";
        case 2: return u"The specified file was not found.";
        case 3: return u"The specified path was not found.";
        case 5: return u"The operating system denied\naccess to the specified file.";
        case 8: return u"There was not enough memory to complete the operation.";
        case 11: return u"The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
        case 26: return u"A sharing violation occurred. ";
        case 27: return u"The filename association is\nincomplete or invalid.";
        case 28:
            return u"The DDE transaction could not\nbe completed because the request timed out.";
        case 29: return u"The DDE transaction failed.";
        case 30:
            return u"The DDE transaction could not\nbe completed because other DDE "
                   u"transactions\nwere being processed.";
        case 31: return u"There is no application associated\nwith the given filename extension.";
        case 32: return u"The specified dynamic-link library was not found.";
        // Any code outside the listed cases, negative or above 32 included, gets its number in the
        // text.
        default: return UnknownErrorReason(code);
    }
}

Text16 OpenErrorText(int32_t code) {
    Text16 text(u"Unable to open hyperlink:\n\n");
    text += OpenErrorReason(code);
    return text;
}
