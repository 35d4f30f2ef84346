# The subscription download: finds the URL (setting or backend) and fetches the body, then hands
# it to the parsing in tovra_app_catalogue.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
add_library(tovra_app_subscription STATIC ${CMAKE_CURRENT_LIST_DIR}/subscription_loader.cpp)
target_include_directories(tovra_app_subscription PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(tovra_app_subscription PUBLIC tovra_app_catalogue tovra_app_backend tovra_app_settings
                                                    Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network)
set_target_properties(tovra_app_subscription PROPERTIES AUTOMOC OFF)
tovra_warnings(tovra_app_subscription)
