#pragma once
// The report fixture's database and rows, with the prompt, opener and context of a screen test.
#include "ReportFixture.h"

#include "support/ScreenTesting.h"

#include <QDialog>
#include <QLineEdit>

namespace tavrin::test {

using ReportScreenFixture = ScreenFixture<ReportFixture>;

} // namespace tavrin::test
