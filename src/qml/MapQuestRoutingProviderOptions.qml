import QtQuick 2.12
import "components"

// The options of the MapQuest routing: the user's API key.
ApiKeyOptions {
    objectName: "mapQuestOptions"
    keyPage: "mapquest-developer-page"
}
