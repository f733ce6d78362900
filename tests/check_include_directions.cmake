# Fails when a source file includes across a forbidden direction:
#   machine/          includes nothing of ours outside machine/ (and no outside library);
#   hosts/            never the program (program/) nor launch/;
#   program/          never hosts/, paper/ or launch/;
#   program/tables/   only the machine and the tables;
#   program/app/      only the machine, the tables and app/: never a screen;
#   paper/            nothing of ours but machine/ and paper/;
#   SDL               only in hosts/window/.
# So no include runs back up the house: the screens stand on app/, app/ on the tables and
# the tables on the machine.
# Tests (*_test.cpp) may drive the whole program headless, so they are held only to the
# machine's rule and the SDL rule.
file(GLOB_RECURSE files ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h
     ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/fuzz/*.cpp)
set(ours "machine|paper|hosts|launch|program")
set(bad "")
foreach(f ${files})
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
  file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(is_test FALSE)
  if(rel MATCHES "_test\\.cpp$")
    set(is_test TRUE)
  endif()
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" inc "${line}")
    set(why "")
    if(inc MATCHES "^SDL" AND NOT rel MATCHES "^src/hosts/window/")
      set(why "SDL outside the window host")
    elseif(rel MATCHES "^src/machine/" AND inc MATCHES "^(${ours})/" AND NOT inc MATCHES "^machine/")
      set(why "the machine depends on nothing of ours")
    elseif(rel MATCHES "^src/machine/" AND NOT is_test AND inc MATCHES "^(cairo|png|SDL)")
      set(why "the machine uses no outside library")
    elseif(is_test)
    elseif(rel MATCHES "^src/hosts/" AND inc MATCHES "^(program|launch)/")
      set(why "a host never includes the program or the launcher")
    elseif(rel MATCHES "^src/program/" AND inc MATCHES "^(hosts|paper|launch)/")
      set(why "the program never includes a host, the paper or the launcher")
    elseif(rel MATCHES "^src/program/tables/" AND inc MATCHES "^(${ours})/"
           AND NOT inc MATCHES "^(machine|program/tables)/")
      set(why "the tables include only the machine")
    elseif(rel MATCHES "^src/program/app/" AND inc MATCHES "^(${ours})/"
           AND NOT inc MATCHES "^(machine|program/tables|program/app)/")
      set(why "app never includes a screen")
    elseif(rel MATCHES "^src/paper/" AND inc MATCHES "^(${ours})/" AND NOT inc MATCHES "^(machine|paper)/")
      set(why "the paper depends only on the machine")
    endif()
    if(why)
      list(APPEND bad "${rel}: #include \"${inc}\": ${why}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "Includes across a forbidden direction:\n  ${text}")
endif()
message(STATUS "Every include keeps the rooms' directions")
