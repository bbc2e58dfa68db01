#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QString>
#include <QTimer>

/**
 * Answers the next modal file dialog: with @p file, chosen under the file
 * type @p nameFilter when one is given; with the offered file under
 * @p nameFilter when @p file is empty; cancels it when both are empty.
 */
inline void answerFileDialog(const QString &file, const QString &nameFilter = QString())
{
    auto *timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, file, nameFilter] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (file.isEmpty() && nameFilter.isEmpty()) {
            dialog->reject();
        } else {
            // selectFile() leaves the name field alone while it has the focus,
            // which it gets as soon as the dialog's window is active.
            if (QWidget *focused = dialog->focusWidget())
                focused->clearFocus();
            if (!nameFilter.isEmpty())
                dialog->selectNameFilter(nameFilter);
            if (!file.isEmpty())
                dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept");
        }
        timer->deleteLater();
    });
    timer->start(20);
}
