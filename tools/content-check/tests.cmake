# Tests of the content checker: a small broken folder must be refused with each fault named,
# and a clean one accepted. Included from tools/CMakeLists.txt once content-check is defined.
if(TARGET content-check AND TAMBERLUNE_TESTS)
  set(_fixtures ${PROJECT_SOURCE_DIR}/tests/fixtures/studio)
  set(_broken_lines
    "scenes/main.csb: root: two children are named \"rect\""
    "scenes/main.csb: gone: nested file \"missing.csb\""
    "scenes/main.csb: rect: picture \"nothing.png\""
    "scenes/main.csb: spark: particle file \"particles/none.plist\""
    "scenes/main.csb: Button_1: picture \"home-down.png\""
    "scenes/main.csb: track 0 (\"part/elbow\" rotation): no node \"elbow\""
    "scenes/part.csb: clip \"wave\": ends at frame 30, past the timeline's last frame 15"
    "scenes/torn.csb: malformed: scenes/torn.csb:3:"
    "scenes/typo.csb: a: property \"postion\" is unknown")
  add_test(NAME content-check-names-each-fault
    COMMAND ${CMAKE_COMMAND} -DCHECKER=$<TARGET_FILE:content-check>
            -DCONTENT=${_fixtures}/broken-content -DEXPECT_EXIT=1
            "-DEXPECT_LINES=${_broken_lines}"
            -P ${CMAKE_CURRENT_LIST_DIR}/RunCheck.cmake)
  # Tap targets: two overlapping pictures, a node where its clip leaves it, a node given a
  # larger picture by the code, and entries that cannot be placed; touching edges and a close
  # button on its own panel are fine.
  set(_overlap_lines
    "tap-targets.json: screen \"crowded\": \"a\" [80..120 x 80..120] overlaps \"b\" [110..150 x 90..130] by 10 x 30 points"
    "tap-targets.json: screen \"crowded\": \"go\" [290..310 x 450..470] overlaps \"bar\" [250..350 x 465..485] by 20 x 5 points"
    "\"widened close\" [340..440 x 330..350] overlaps \"side\" [410..450 x 320..360] by 30 x 20 points"
    "screen \"broken\": target 0: \"scenes/dialog.csb\" has no node \"panel/nothing\""
    "screen \"broken\": target 1: picture \"missing.png\" has no known size"
    "screen \"broken\": target 2: \"scenes/dialog.csb\" has no clip \"out\""
    "screen \"broken\": target 3: field \"positon\" is unknown"
    "content-check: 7 faults")
  add_test(NAME content-check-finds-overlapping-tap-targets
    COMMAND ${CMAKE_COMMAND} -DCHECKER=$<TARGET_FILE:content-check>
            -DCONTENT=${_fixtures}/overlap-content -DEXPECT_EXIT=1
            "-DEXPECT_LINES=${_overlap_lines}" "-DFORBID_LINES=screen \"apart\""
            -P ${CMAKE_CURRENT_LIST_DIR}/RunCheck.cmake)
  add_test(NAME content-check-accepts-clean-content
    COMMAND ${CMAKE_COMMAND} -DCHECKER=$<TARGET_FILE:content-check>
            -DCONTENT=${_fixtures}/clean-content -DEXPECT_EXIT=0
            -P ${CMAKE_CURRENT_LIST_DIR}/RunCheck.cmake)
endif()
