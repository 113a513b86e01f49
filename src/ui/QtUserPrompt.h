#pragma once
#include "ui/UserPrompt.h"

#include <QPointer>
#include <QWidget>

namespace tavrin {

// Gives the keyboard back to the window that had it when a modal window closes.
class ReturnFocus {
public:
    ReturnFocus();
    ~ReturnFocus();
    ReturnFocus(const ReturnFocus &) = delete;
    ReturnFocus &operator=(const ReturnFocus &) = delete;

private:
    QPointer<QWidget> window_;
};

// The real prompt: Qt's message boxes and file dialogs, No preselected on questions.
class QtUserPrompt : public UserPrompt {
public:
    explicit QtUserPrompt(QWidget *parent = nullptr) : parent_(parent) {}
    // The caption of a message given without a title (the program's title).
    void setDefaultTitle(const QString &title) { defaultTitle_ = title; }
    void message(const QString &text, const QString &title) override;
    bool question(const QString &text, const QString &title) override;
    bool questionYesPreselected(const QString &text, const QString &title) override;
    bool input(const QString &title, const QString &label, QString &value) override;
    QString openFile(const QString &title, const QString &filter) override;
    QString saveFile(const QString &title, const QString &filter, const QString &suggestedName) override;

private:
    QWidget *parent_;
    QString defaultTitle_;
};

} // namespace tavrin
