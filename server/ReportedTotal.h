#pragma once
// A submitted amount becomes engine::Cents by the device's own rule (its shortest decimal text
// rounded half away from zero at the second decimal), so a device amount of 71.347 is stored as
// 71.35, the amount it shows and deducts. What is left here is how the server checks that amount
// against the float total the device reports beside it.
#include "platform/net/Cents.h"

namespace server {

// Whether `amount` is the cash total a device reported as `total` (a float's digits): within
// half a cent of it, give or take what a float can hold of that total.
bool MatchesReportedTotal(engine::Cents amount, double total);

}  // namespace server
