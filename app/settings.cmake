# The settings and palette files: Qt Core only (QFile, QSaveFile, QDir), no widgets.
# Included by app/CMakeLists.txt and, for tests built without the app, by tests/app.
add_library(quillet_settings STATIC ${CMAKE_CURRENT_LIST_DIR}/Settings.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/ExtraSettings.cpp)
target_include_directories(quillet_settings PUBLIC ${CMAKE_CURRENT_LIST_DIR}
                                                   ${PROJECT_SOURCE_DIR}/terminal)
target_link_libraries(quillet_settings PUBLIC Qt6::Core)
quillet_warnings(quillet_settings)
