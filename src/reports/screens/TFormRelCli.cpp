/*
 * Registers the client listing screen, whose class is defined in the header.
 */
#include "reports/screens/TFormRelCli.h"

#include "ui/ScreenRegistry.h"

TAVRIN_REGISTER_SCREEN(TFormRelCli)
