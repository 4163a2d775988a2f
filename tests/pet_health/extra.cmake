# The chart gallery in real X windows at scale 1 and 2.
add_test(NAME pet_health_real_window_gallery
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/widgets/real_window_gallery.sh
            $<TARGET_FILE:tests_pet_health> KelvixChartGallery.*
            gallery_trend_charts_en gallery_trend_charts_hu
            gallery_data_widgets_en gallery_data_widgets_hu
            gallery_comparison_chart_en gallery_comparison_chart_hu)
set_tests_properties(pet_health_real_window_gallery PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
