#include "cash_screens/CashScreensLayer.h"

namespace cash_screens {

void RegisterCashScreensLayer() {}

}  // namespace cash_screens
