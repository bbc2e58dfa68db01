#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>

/// Calls @p answer with the next modal file dialog, once it is open.
inline void onNextFileDialog(const std::function<void(QFileDialog *)> &answer)
{
    auto *timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer(dialog);
        timer->deleteLater();
    });
    timer->start(20);
}

/**
 * Answers the next modal file dialog: with @p file, chosen under the file
 * type @p nameFilter when one is given; with the offered file under
 * @p nameFilter when @p file is empty; cancels it when both are empty.
 */
inline void answerFileDialog(const QString &file, const QString &nameFilter = QString())
{
    onNextFileDialog([file, nameFilter](QFileDialog *dialog) {
        if (file.isEmpty() && nameFilter.isEmpty()) {
            dialog->reject();
            return;
        }
        // selectFile() leaves the name field alone while it has the focus,
        // which it gets as soon as the dialog's window is active.
        if (QWidget *focused = dialog->focusWidget())
            focused->clearFocus();
        if (!nameFilter.isEmpty())
            dialog->selectNameFilter(nameFilter);
        if (!file.isEmpty())
            dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

/// Leaves the next modal file dialog with the Escape key, as a user would.
inline void escapeFileDialog()
{
    onNextFileDialog([](QFileDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
}
