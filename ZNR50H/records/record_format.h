// The framing of a FrameRecord. docs/touch-libraries.md shows the whole format.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexa::touch {

inline constexpr uint32_t frame_record_tag = 0xA000;
inline constexpr uint32_t record_header_size = 12;  // tag, frame word, length
inline constexpr uint32_t section_header_size = 8;  // id or type, length; of a sub-record too
inline constexpr uint32_t inner_length_size = 4;    // the word before the payload of a data block

namespace section {
inline constexpr uint32_t frame_header = 0xA100;
inline constexpr uint32_t images = 0xA200;
inline constexpr uint32_t data = 0xA300;
inline constexpr uint32_t profiles = 0xA500;
inline constexpr uint32_t capture_list = 0xA600;
}  // namespace section

// In the frame header.
namespace header_record {
inline constexpr uint32_t geometry = 0;
inline constexpr uint32_t image = 1;
inline constexpr uint32_t report_summary = 2;
inline constexpr uint32_t report_touch = 3;
inline constexpr uint32_t self_geometry = 5;

inline constexpr uint32_t report_summary_size = 16;  // the ReportSummaryRecord
inline constexpr uint32_t report_touch_size = 72;    // each ReportTouchRecord
}  // namespace header_record

// In the image and profile sections.
namespace scan_record {
inline constexpr uint32_t parameters = 1;
inline constexpr uint32_t touch_image = 2;
inline constexpr uint32_t noise_image = 3;
inline constexpr uint32_t baseline = 4;
inline constexpr uint32_t fourth_set = 6;
inline constexpr uint32_t frequency_entry = 7;
}  // namespace scan_record

// In the data section and the capture list.
namespace data_record {
inline constexpr uint32_t blocks = 1;
inline constexpr uint32_t search_status = 0xFFFF0000;  // SearchStatusRecord
inline constexpr uint32_t search_params = 0xFFFF0001;  // SearchParamsRecord
inline constexpr uint32_t moisture_flag = 0xFFFF0002;  // MoistureFlagRecord
inline constexpr uint32_t capture_end = 0xFFFFFFFF;    // CaptureEnd

// Of their payloads.
inline constexpr size_t search_status_size = 12;
inline constexpr size_t search_params_size = 8;
inline constexpr size_t moisture_flag_size = 4;
}  // namespace data_record

// The numbers of the blocks of a set.
namespace block {
inline constexpr uint32_t image = 1;
inline constexpr uint32_t column_profile = 2;
inline constexpr uint32_t row_profile = 3;
inline constexpr uint32_t self_channels = 5;
inline constexpr uint32_t extras[] = {6, 8, 7};  // passed on to the capture list, in this order
inline constexpr uint32_t highest = 8;
}  // namespace block

namespace scan_kind {
inline constexpr uint16_t touch = 2;
inline constexpr uint16_t noise = 16;
}  // namespace scan_kind

}  // namespace vexa::touch
