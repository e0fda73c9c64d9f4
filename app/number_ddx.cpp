/*
 * Moves numbers between dialog fields and their variables as text, in both directions. Reading a
 * field turns its text into the number; filling a field turns the number into text. The
 * conversions go through UTF-16.
 */
#include "number_ddx.h"

#include "number_text.h"

void DDX_TrimmedDouble(CDataExchange* dx, int id, double& value, double fallback) {
    CString text;
    // MFC sets this flag when controls are read into variables, and clears it when variables fill
    // the controls.
    if (dx->m_bSaveAndValidate) {
        DDX_Text(dx, id, text);
        TextToDouble(AsUtf16(text), value, fallback);
    } else {
        text = FromUtf16(DoubleToText(value));
        DDX_Text(dx, id, text);
    }
}

void DDX_UIntText(CDataExchange* dx, int id, uint32_t& value) {
    CString text;
    if (dx->m_bSaveAndValidate) {
        DDX_Text(dx, id, text);
        TextToUInt(AsUtf16(text), value);
    } else {
        text = FromUtf16(UIntToText(value));
        DDX_Text(dx, id, text);
    }
}
