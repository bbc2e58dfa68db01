// The property setters of the map handler.

#include "GlobalMapHandler.h"

#include <PropertyAssign.h>

using PropertyAssign::assign;

// Gives the map handler's properties one way of changing: a setter passes the member, the new
// value and the member's change signal to the shared assign helper and returns the helper's
// answer. No setter touches a member or emits by itself, so when the signal goes out is decided in
// that helper for all of them.
bool GlobalMapHandler::set_screenWidth(int screenWidth)
{
    return assign(this, m_screenWidth, screenWidth, &GlobalMapHandler::screenWidthChanged);
}

bool GlobalMapHandler::set_screenHeight(int screenHeight)
{
    return assign(this, m_screenHeight, screenHeight, &GlobalMapHandler::screenHeightChanged);
}

bool GlobalMapHandler::update_showProgressIndicator(bool showProgressIndicator)
{
    return assign(this, m_showProgressIndicator, showProgressIndicator,
                  &GlobalMapHandler::showProgressIndicatorChanged);
}

bool GlobalMapHandler::update_progressIndicatorText(const QString &progressIndicatorText)
{
    return assign(this, m_progressIndicatorText, progressIndicatorText,
                  &GlobalMapHandler::progressIndicatorTextChanged);
}

bool GlobalMapHandler::update_progressIndicatorCancelable(bool progressIndicatorCancelable)
{
    return assign(this, m_progressIndicatorCancelable, progressIndicatorCancelable,
                  &GlobalMapHandler::progressIndicatorCancelableChanged);
}

// Only the pointer is handed on: nothing here deletes or disconnects the previous map. Null has to
// be expected by readers; mapStyleArrived tests this member, as layer 0, before it asks for
// styling.
bool GlobalMapHandler::set_mapNormal(MapFileObject *mapNormal)
{
    return assign(this, m_mapNormal, mapNormal, &GlobalMapHandler::mapNormalChanged);
}

bool GlobalMapHandler::set_mapOverlay(MapFileObject *mapOverlay)
{
    return assign(this, m_mapOverlay, mapOverlay, &GlobalMapHandler::mapOverlayChanged);
}

bool GlobalMapHandler::set_selectedSearchResultIndex(int selectedSearchResultIndex)
{
    return assign(this, m_selectedSearchResultIndex, selectedSearchResultIndex,
                  &GlobalMapHandler::selectedSearchResultIndexChanged);
}
