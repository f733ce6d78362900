# Fails when a source file includes across a forbidden direction:
#   machine/  includes nothing of ours outside machine/ (and no outside library);
#   hosts/    never the program (app/ or a screen folder) nor launch/;
#   screens   (menu, topics, search, relief, quiz, help) never hosts/, paper/ or launch/;
#   app/      never hosts/, paper/ or launch/;
#   paper/    nothing of ours but machine/ and paper/;
#   SDL       only in hosts/window/.
# Tests (*_test.cpp) may drive the whole program headless, so they are held only to the
# machine's rule and the SDL rule.
file(GLOB_RECURSE files ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h
     ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/fuzz/*.cpp)
set(screens "menu|topics|search|relief|quiz|help")
set(ours "machine|paper|hosts|launch|app|${screens}")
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
    elseif(rel MATCHES "^src/hosts/" AND inc MATCHES "^(app|launch|${screens})/")
      set(why "a host never includes the program or the launcher")
    elseif(rel MATCHES "^src/(app|${screens})/" AND inc MATCHES "^(hosts|paper|launch)/")
      set(why "the program never includes a host, the paper or the launcher")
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
