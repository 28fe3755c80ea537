# The floors of the house, checked on every include line under src/:
#   data     includes data only;
#   server   includes data and itself (no screen);
#   widgets  includes data and widgets;
#   app      (and main.cpp) may include anything: it wires the pages;
#   every other folder is a page folder (login, programs, rules, reports, and
#            any page folder added later): it includes data, widgets and
#            itself, never another page folder or app.
# Run by CTest as include_rules: cmake -DSRC=<source dir>/src -P include_rules.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${SRC}")
    message(FATAL_ERROR "include_rules: SRC is not a folder: ${SRC}")
endif()

file(GLOB entries RELATIVE "${SRC}" "${SRC}/*")
set(floors "")
foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${SRC}/${entry}")
        list(APPEND floors ${entry})
    endif()
endforeach()
foreach(required data widgets app login programs rules reports)
    if(NOT required IN_LIST floors)
        message(FATAL_ERROR "include_rules: no folder src/${required}")
    endif()
endforeach()

set(allowed_data data)
set(allowed_server data server)
set(allowed_widgets data widgets)

set(broken "")
foreach(folder IN LISTS floors)
    if(folder STREQUAL "app")
        continue()
    endif()
    if(NOT DEFINED allowed_${folder})
        set(allowed_${folder} data widgets ${folder})
    endif()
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
                continue() # not a source folder (generated moc files)
            endif()
            if(NOT floor IN_LIST allowed_${folder})
                file(RELATIVE_PATH where "${SRC}" "${file}")
                list(APPEND broken
                     "src/${where}: #include \"${named}\" (${folder} may not include ${floor})")
            endif()
        endforeach()
    endforeach()
endforeach()

if(broken)
    list(JOIN broken "\n" report)
    message(FATAL_ERROR "Include lines that break the floors of the house:\n${report}")
endif()
message(STATUS "include_rules: every include line keeps to its floor")
