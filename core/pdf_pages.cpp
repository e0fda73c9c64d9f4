#include "pdf_pages.h"

Text16 PdfLeftOutText(PdfLeftOut) {
    return u"尚未实现";
}

PdfFilePlan PlanPdfFile(ByteSource&) {
    PdfFilePlan plan;
    PdfPagePlan page;
    page.reason = PdfLeftOut::Unreadable;
    plan.pages.push_back(page);
    return plan;
}

PdfPageGeometry PdfGeometryFor(uint32_t, uint32_t, uint16_t, uint32_t) {
    return {};
}
