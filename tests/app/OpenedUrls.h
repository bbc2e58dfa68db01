#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

/// Receives what the desktop is asked to open (QDesktopServices::setUrlHandler(scheme, this, "open")).
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};
