#include "cash_screens/wallet/AmazonPage.h"

#include "platform/core/Registry.h"

REGISTER_COMPONENT(AmazonPage)
