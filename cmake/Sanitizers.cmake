# CAMLINK_SANITIZE takes the value of -fsanitize= (for example
# "address,undefined" or "thread") and applies it to everything built.
if(CAMLINK_SANITIZE)
  add_compile_options(-fsanitize=${CAMLINK_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${CAMLINK_SANITIZE})
  if(CAMLINK_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
