#pragma once
#include "partners/Partners.h"
#include "ui/FieldBinding.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace tavrin {

struct AppContext;
class CodeField;
class RecordEditor;
class RecordNavigator;
class TableDataset;

// The register of suppliers or of clients: one row at a time, in code order, always open
// for editing. The code box looks a code up when it is left and offers to create one that
// does not exist; the other boxes are a field table bound to the current row.
class PartnerScreen : public QDialog {
    Q_OBJECT
public:
    TableDataset &dataset() { return *ds_; }

    struct Config {
        PartnerType kind;
        QString title;
        QList<FieldDef> fields; // the boxes after the code, in Enter order
        QString notRegistered;  // the question when a code is new
        QString confirmCaption;
        QString searchScreen;    // opened by "Localizar"
        QStringList hints;       // of Novo, Excluir, Localizar and the code box (empty: none)
        QStringList shownOnly{}; // boxes that show a column and take no typing
    };

    // One box of a register's field table: a row of its own across the group (Wide), the
    // left half of a row (Half), or the right half beside the box before (Beside).
    enum class Place { Wide, Half, Beside };
    static FieldDef box(const char *caption, const char *objectName, const char *column, Place place, int width = 0,
                        bool upperCase = true);

protected:
    PartnerScreen(AppContext &ctx, QWidget *parent, Config config);

    // What each register does when its code box is left.
    virtual void codeLeft() = 0;
    // After "Novo" rereads the rows: what the code box shows.
    virtual QString newCodeProposal() = 0;
    // After the current row was stored by the confirm button.
    virtual void afterConfirm() {}

    // Shows the current row and its code, six digits.
    void showCurrent();
    // Stores what was typed into the current row, when anything was.
    void storeTyped();
    // Shows the row with this code; false when none has it.
    bool showCode(int code);
    // Asks the not-registered question; on Yes creates the row, shows it and moves to the
    // name box. A code another station has just created is refused with its message and
    // that station's row is shown.
    bool offerToCreate(int code);
    // Creates the row of a new code (the question answered Yes) and shows it.
    void createRow(int code);
    void focusName();
    void reload(int keepId = -1);

    AppContext &ctx_;
    Config config_;
    TableDataset *ds_;
    FieldBinding *fields_;
    RecordNavigator *nav_;
    RecordEditor *editor_;
    CodeField *codigo_;
    QWidget *codeRow_;

private:
    QString hint(int i) const;
    void buildCodeRow(QWidget *group);
    QList<QWidget *> typingChain();
    void onNew();
    void onConfirm();
    void onDelete();
    void onLocate();
};

} // namespace tavrin
