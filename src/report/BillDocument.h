#pragma once
// The bill on paper: the report window's lists (elements, tiles, the order part) with their
// totals, the note on approximate quantities and the closing line with the date, as a document
// to print or to write as a PDF.

#include <string>
#include <string_view>

#include <vector>

#include "platform/PrintDocument.h"
#include "report/CuttingPlan.h"
#include "report/OrderLines.h"
#include "report/Report.h"

namespace ardelio {

// The parts follow the HTML page: elements, tiles with the note, the order part (when order is
// given and has lines), the closing line.
// With plans, a page per tiled surface follows: its cutting plan.
TPrintDocument BuildBillDocument(const TReport& report, const TOrder* order, ReportNumbers numbers,
                                 std::string_view date, const std::vector<TSurfacePlan>* plans = nullptr);

// The document as a PDF file, replaced as a whole; false on failure.
bool WriteBillPdf(const TReport& report, const TOrder* order, ReportNumbers numbers, std::string_view date,
                  const std::string& path, const TPageSetup& page = {},
                  const std::vector<TSurfacePlan>* plans = nullptr);

}  // namespace ardelio
