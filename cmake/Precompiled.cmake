# Precompiled headers, each built once and reused by every target of its kind: the Qt headers for every
# library of the suite, the same with GoogleTest for the tests. A program folder needs no line of its own:
# velmora_share_precompiled_headers() at the end of the top CMakeLists.txt reaches every library below it,
# and velmora_add_test() every test. (All targets compile with the same code-generation flags, which a
# shared precompiled header needs.)

set(VELMORA_QT_CORE_HEADERS
    <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QDate> <QtCore/QDateTime> <QtCore/QTime>
    <QtCore/QHash> <QtCore/QList> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QObject>
    <QtSql/QSqlDatabase> <QtSql/QSqlQuery> <QtSql/QSqlError> <QtSql/QSqlRecord>
    <optional> <vector> <map> <memory> <functional> <array>)
set(VELMORA_QT_HEADERS ${VELMORA_QT_CORE_HEADERS}
    <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QPushButton> <QtWidgets/QLineEdit>
    <QtWidgets/QComboBox> <QtWidgets/QTableWidget> <QtWidgets/QHeaderView> <QtWidgets/QBoxLayout>
    <QtWidgets/QGridLayout> <QtWidgets/QFormLayout>)

set(pch_source ${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaders.cpp)

add_library(velmora_pch STATIC ${pch_source})
target_link_libraries(velmora_pch PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::PrintSupport Qt6::Network)
target_precompile_headers(velmora_pch PRIVATE ${VELMORA_QT_HEADERS})
# The same without Gui and Widgets, for the libraries below the windows (the platform's core, common and
# every program's routines), which do not link them: a header made with Qt's Gui defined is refused there.
add_library(velmora_core_pch STATIC ${pch_source})
target_link_libraries(velmora_core_pch PRIVATE Qt6::Core Qt6::Sql Qt6::Network)
target_precompile_headers(velmora_core_pch PRIVATE ${VELMORA_QT_CORE_HEADERS})

if(VELMORA_TESTS)
  find_package(GTest REQUIRED)
  add_library(velmora_test_pch STATIC ${pch_source})
  # QtTest stays out: its headers use macros that differ per test folder (QT_TESTCASE_BUILDDIR).
  target_link_libraries(velmora_test_pch PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::PrintSupport
                        Qt6::Network GTest::gtest GTest::gmock)
  target_precompile_headers(velmora_test_pch PRIVATE ${VELMORA_QT_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
endif()

# Gives every static or object library below dir the shared Qt header, unless it has one already (a test
# target, or a program that made its own): the core one to a library without Qt's Widgets, the full one to
# the others (velmora_links_widgets() and velmora_targets_below() are in Layers.cmake, which also keeps
# Widgets out of the routines). Executables of a program hold main.cpp alone: a precompiled header would
# cost them more than it saves.
function(velmora_share_precompiled_headers dir)
  velmora_targets_below(${dir} targets)
  foreach(target IN LISTS targets)
    # A target's moc collection is empty unless it holds a window class, yet loading the precompiled header
    # costs seconds of compiler time: the few collections with classes in them read their own headers.
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(binary_dir ${target} BINARY_DIR)
    if(automoc)
      set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    if(target MATCHES "^velmora_(test_|core_)?pch$")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT type MATCHES "^(STATIC|OBJECT)_LIBRARY$" OR own OR reused)
      continue()
    endif()
    velmora_links_widgets(${target} widgets)
    set(pch velmora_core_pch)
    if(widgets)
      set(pch velmora_pch)
    endif()
    set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${pch})
    add_dependencies(${target} ${pch})
  endforeach()
endfunction()
