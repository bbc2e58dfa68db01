# Qt Location's private headers are laid into third_party/ by
# scripts/fetch-qtlocation-private.sh (Debian ships none), which
# scripts/build.sh and scripts/install-deps.sh run. The geo-service
# plugin links this target to derive from Qt's tiled-map classes.
set(OMBRELIN_QTLOCATION_PRIVATE_DIR "${PROJECT_SOURCE_DIR}/third_party/qtlocation-private/include")
if(NOT EXISTS "${OMBRELIN_QTLOCATION_PRIVATE_DIR}/QtLocation/private/qgeotiledmappingmanagerengine_p.h")
  message(FATAL_ERROR "Qt Location private headers are missing: run scripts/fetch-qtlocation-private.sh (scripts/build.sh does)")
endif()

find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Positioning Location)
add_library(ombrelin_qtlocation_private INTERFACE)
target_include_directories(ombrelin_qtlocation_private SYSTEM INTERFACE
  "${OMBRELIN_QTLOCATION_PRIVATE_DIR}"
  "${OMBRELIN_QTLOCATION_PRIVATE_DIR}/QtLocation"
  "${OMBRELIN_QTLOCATION_PRIVATE_DIR}/QtPositioning"
  ${Qt5Core_PRIVATE_INCLUDE_DIRS} ${Qt5Gui_PRIVATE_INCLUDE_DIRS})
target_link_libraries(ombrelin_qtlocation_private INTERFACE Qt5::Location Qt5::Positioning Qt5::Gui)
