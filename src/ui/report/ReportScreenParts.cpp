/*
 * Supplies the rows, date boxes and closing behaviour that report parameter screens share.
 * closeAfterPrinting() wraps the runner's build step to note whether it gave a document, and the
 * click handler reads that note afterwards.
 */
#include "ui/report/ReportScreenParts.h"

#include "ui/report/ReportWidgets.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace tavrin {

void closeAfterPrinting(ReportRunner &runner, QDialog &screen)
{
    // Shared between the two lambdas, which both outlive this call; a local bool would be gone by
    // the first click.
    auto printed = std::make_shared<bool>(false);
    // The capture copies the present build step before the wrapper replaces it. A step assigned
    // later would overwrite the wrapper, and the screen would stay open.
    runner.build = [build = runner.build, printed](const ReportRunner::Progress &progress) {
        std::optional<report::Document> doc = build(progress);
        *printed = doc.has_value();
        return doc;
    };
    // The runner's own step is connected first, so this runs after the preview closed.
    QObject::connect(runner.printButton(), &QPushButton::clicked, &screen, [printed, &screen] {
        if (*printed)
            screen.accept();
    });
}

QHBoxLayout *periodRow(QWidget *screen, QLineEdit *start, QLineEdit *end, const QString &between)
{
    auto *row = new QHBoxLayout;
    row->addWidget(start);
    row->addWidget(new QLabel(between, screen));
    row->addWidget(end);
    row->addStretch();
    return row;
}

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *b : buttons)
        row->addWidget(b);
    return row;
}

void makePeriodBoxes(QWidget *screen, QLineEdit *&start, QLineEdit *&end, bool withTooltip)
{
    start = new QLineEdit(screen);
    start->setObjectName(QStringLiteral("MaskInicio"));
    end = new QLineEdit(screen);
    end->setObjectName(QStringLiteral("MaskFim"));
    for (QLineEdit *e : {start, end}) {
        makePeriodField(e, withTooltip);
        e->setMaximumWidth(90);
    }
}

} // namespace tavrin
