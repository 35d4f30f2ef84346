# Subscription parsing and the server catalogue's rules: plain functions over the downloaded
# body and headers, kept apart from the network so that the loader, the diagnostic tool, the
# benchmark and the fuzz target share them.
add_library(tovra_app_catalogue STATIC
  ${CMAKE_CURRENT_LIST_DIR}/subscription_exception.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unicode_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/strict_base64.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/subscription_charset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/subscription_user_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/subscription_placeholders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xray_profile_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/subscription_body_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/subscription_response.cpp
  ${CMAKE_CURRENT_LIST_DIR}/country_codes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_catalogue.cpp)
target_include_directories(tovra_app_catalogue PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(tovra_app_catalogue PUBLIC Qt6::Core nlohmann_json::nlohmann_json)
set_target_properties(tovra_app_catalogue PROPERTIES AUTOMOC OFF)
tovra_warnings(tovra_app_catalogue)
