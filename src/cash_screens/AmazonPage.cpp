/*
 * Registers a component that adds no fields or behaviour itself.
 */
#include "cash_screens/AmazonPage.h"

#include "platform/core/Registry.h"

REGISTER_COMPONENT(AmazonPage)
