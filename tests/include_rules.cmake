# The floors of the house, checked on every include line under src/:
#   data     includes data only;
#   widgets  includes data and widgets;
#   a page folder (login, programs, rules, reports) includes data, widgets
#            and itself, never another page folder or app;
#   app      (and main.cpp) may include anything: it wires the pages.
# Run by CTest as include_rules: cmake -DSRC=<source dir>/src -P include_rules.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${SRC}")
    message(FATAL_ERROR "include_rules: SRC is not a folder: ${SRC}")
endif()

set(floors data widgets login programs rules reports app)
set(allowed_data data)
set(allowed_widgets data widgets)
foreach(page login programs rules reports)
    set(allowed_${page} data widgets ${page})
endforeach()

set(broken "")
foreach(folder data widgets login programs rules reports)
    file(GLOB_RECURSE files "${SRC}/${folder}/*.h" "${SRC}/${folder}/*.cpp")
    foreach(file IN LISTS files)
        get_filename_component(dir "${file}" DIRECTORY)
        file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" named "${line}")
            # A quoted include is found beside the file first, then from src/.
            if(EXISTS "${dir}/${named}")
                get_filename_component(target "${dir}/${named}" ABSOLUTE)
            else()
                get_filename_component(target "${SRC}/${named}" ABSOLUTE)
            endif()
            file(RELATIVE_PATH inside "${SRC}" "${target}")
            string(REGEX MATCH "^[^/]+" floor "${inside}")
            if(NOT floor IN_LIST floors)
                continue() # not a source folder (generated moc files, db/ texts)
            endif()
            if(NOT floor IN_LIST allowed_${folder})
                file(RELATIVE_PATH where "${SRC}" "${file}")
                list(APPEND broken "src/${where}: #include \"${named}\" (${folder} may not include ${floor})")
            endif()
        endforeach()
    endforeach()
endforeach()

if(broken)
    list(JOIN broken "\n" report)
    message(FATAL_ERROR "Include lines that break the floors of the house:\n${report}")
endif()
message(STATUS "include_rules: every include line keeps to its floor")
