#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QString>
#include <QTimer>

/// Answers the next modal file dialog: with @p file, or cancels it when empty.
inline void answerFileDialog(const QString &file)
{
    auto *timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, file] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (file.isEmpty()) {
            dialog->reject();
        } else {
            // selectFile() leaves the name field alone while it has the focus,
            // which it gets as soon as the dialog's window is active.
            if (QWidget *focused = dialog->focusWidget())
                focused->clearFocus();
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept");
        }
        timer->deleteLater();
    });
    timer->start(20);
}
