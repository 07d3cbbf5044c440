# Game tests: one binary for every file under tests/game, linked with the game library, plus the
# promotion-parser fuzz target (clang only) and the replays of every fuzz entry point's seed
# inputs (every compiler).
# Included by tests/CMakeLists.txt.

if(TARGET game)
  file(GLOB GAME_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/game/*.cpp)
  if(GAME_TEST_SOURCES)
    add_executable(game_tests ${GAME_TEST_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/support/TestMain.cpp)
    target_include_directories(game_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    # Levels register themselves from their own files; keep every object of the game.
    target_link_libraries(game_tests PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,game>" GTest::gtest)
    target_compile_definitions(game_tests PRIVATE
      TEST_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
      PROMO_SERVER_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/support/promo_server.py"
      GAME_TEST_ASSETS_DIR="${CMAKE_BINARY_DIR}/assets")
    # The screens load their pictures, sounds and particle files from the built asset folder.
    if(TARGET assets)
      add_dependencies(game_tests assets)
    endif()
    gtest_discover_tests(game_tests DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  endif()

  # The parsers' fuzz entry point, replayed over the seed inputs so gcc builds run it too. The
  # parser sources are compiled into each binary, so the fuzzer's coverage reaches them.
  set(PROMOTION_FUZZ_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
  set(PROMOTION_PARSER_SOURCES ${PROJECT_SOURCE_DIR}/ads/PromotionRules.cpp
      ${PROJECT_SOURCE_DIR}/ads/PromotionExitList.cpp ${PROJECT_SOURCE_DIR}/ads/PromotionLinks.cpp
      ${PROJECT_SOURCE_DIR}/engine/net/WebAddress.cpp)
  if(EXISTS ${PROMOTION_FUZZ_DIR}/promotion_parsers_fuzz.cpp)
    add_executable(promotion_parsers_replay ${PROMOTION_FUZZ_DIR}/promotion_parsers_fuzz.cpp
                   ${PROMOTION_FUZZ_DIR}/replay_main.cpp ${PROMOTION_PARSER_SOURCES})
    target_include_directories(promotion_parsers_replay PRIVATE ${PROJECT_SOURCE_DIR})
    add_test(NAME PromotionParsersReplaySeeds
             COMMAND promotion_parsers_replay ${PROMOTION_FUZZ_DIR}/seeds)

    if(CMAKE_CXX_COMPILER_ID MATCHES Clang)
      add_executable(promotion_parsers_fuzz ${PROMOTION_FUZZ_DIR}/promotion_parsers_fuzz.cpp
                     ${PROMOTION_PARSER_SOURCES})
      target_include_directories(promotion_parsers_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
      target_compile_options(promotion_parsers_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
      target_link_options(promotion_parsers_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    endif()
  endif()

  # The other fuzz entry points (the message bridge's native entry, the picture header check),
  # replayed over their seeds in every build; tests/fuzz/run.sh fuzzes them with clang.
  add_executable(bridge_reply_replay ${PROMOTION_FUZZ_DIR}/bridge_reply_fuzz.cpp
                 ${PROMOTION_FUZZ_DIR}/replay_main.cpp)
  target_link_libraries(bridge_reply_replay PRIVATE game)
  add_test(NAME BridgeReplyReplaySeeds
           COMMAND bridge_reply_replay ${PROMOTION_FUZZ_DIR}/bridge-seeds)
  set_tests_properties(BridgeReplyReplaySeeds PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  add_executable(picture_header_replay ${PROMOTION_FUZZ_DIR}/picture_header_fuzz.cpp
                 ${PROMOTION_FUZZ_DIR}/replay_main.cpp)
  target_link_libraries(picture_header_replay PRIVATE engine)
  add_test(NAME PictureHeaderReplaySeeds
           COMMAND picture_header_replay ${PROMOTION_FUZZ_DIR}/picture-seeds)
endif()
