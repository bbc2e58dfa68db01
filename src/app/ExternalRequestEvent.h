#pragma once

#include <QEvent>
#include <QString>

/**
 * A request from outside the interface: a file to import or a link to
 * follow. Posted through GlobalMapHandler::addGlobalEvent(), it waits until
 * an interface is ready and then reaches the handler's event filter, which
 * carries it out on the GUI thread.
 */
class ExternalRequestEvent : public QEvent
{
public:
    /// What to do with the request's text.
    enum RequestType {
        RequestType_OfflineMap = 1, ///< import the offline map file
        RequestType_OfflineOverlay = 2, ///< import the overlay database
        RequestType_MapStyle = 3, ///< import the style archive
        RequestType_Icon = 4, ///< import the icon file
        RequestType_Track = 5, ///< import the track file
        RequestType_Image = 6, ///< the image chosen in the waypoint image picker
        RequestType_Url = 7, ///< follow the link
    };

    /// A request of @p requestType for @p text: a local file path, or a link for RequestType_Url.
    ExternalRequestEvent(RequestType requestType, const QString &text);
    ~ExternalRequestEvent() override;

    /// The event type, one user event number for the whole process, registered on first use.
    static QEvent::Type type();

    RequestType getRequestType() const { return m_requestType; }
    /// The file path or link.
    QString getText() const { return m_text; }

private:
    static int customEventType;

    RequestType m_requestType;
    QString m_text;
};
