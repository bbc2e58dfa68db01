import QtQuick 2.12
import "components"

// The options of the MapQuest elevation service: the user's API key, which
// the routing's key page also gives.
ApiKeyOptions {
    objectName: "mapQuestElevationOptions"
    keyPage: "mapquest-developer-page"
}
