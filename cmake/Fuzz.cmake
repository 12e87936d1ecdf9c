# CAMLINK_FUZZ builds everything with clang's coverage instrumentation for
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer (any undefined
# behaviour aborts), and adds the libFuzzer programs of fuzz/.
option(CAMLINK_FUZZ "Build the libFuzzer harnesses of fuzz/ (clang only)" OFF)

# Every harness, by name; fuzz/harness/table.cpp holds the same list.
set(CAMLINK_FUZZ_HARNESSES
  request_cmd resp_cmd
  ext_card_info ext_card_stat
  chk_slave_clip slave_shot_list slave_del_clip slave_salvage_clip slave_clip_cmd_param
  slave_shot_info shot_info_resp slave_seek_pos seek_info_resp
  param_ulong stride_type shot_umid rec_info be_setting sealed_request_cmd
  wire handshake host_actions)

if(CAMLINK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CAMLINK_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  if(CAMLINK_SANITIZE)
    message(FATAL_ERROR "CAMLINK_FUZZ brings its own sanitizers; leave CAMLINK_SANITIZE empty")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
