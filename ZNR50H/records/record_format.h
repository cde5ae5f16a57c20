// The framing of a FrameRecord. docs/touch-libraries.md shows the whole format.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexa::touch {

constexpr uint32_t frame_record_tag = 0xA000;
constexpr uint32_t record_header_size = 12;  // tag, frame word, length
constexpr uint32_t section_header_size = 8;  // id or type, length; of a sub-record too
constexpr uint32_t inner_length_size = 4;    // the word before the payload of a data block

namespace section {
constexpr uint32_t frame_header = 0xA100;
constexpr uint32_t images = 0xA200;
constexpr uint32_t data = 0xA300;
constexpr uint32_t profiles = 0xA500;
constexpr uint32_t capture_list = 0xA600;
}  // namespace section

// In the frame header.
namespace header_record {
constexpr uint32_t geometry = 0;
constexpr uint32_t image = 1;
constexpr uint32_t report_summary = 2;
constexpr uint32_t report_touch = 3;
constexpr uint32_t self_geometry = 5;

constexpr uint32_t report_summary_size = 16;  // the ReportSummaryRecord
constexpr uint32_t report_touch_size = 72;    // each ReportTouchRecord
}  // namespace header_record

// In the image and profile sections.
namespace scan_record {
constexpr uint32_t parameters = 1;
constexpr uint32_t touch_image = 2;
constexpr uint32_t noise_image = 3;
constexpr uint32_t baseline = 4;
constexpr uint32_t fourth_set = 6;
constexpr uint32_t frequency_entry = 7;
}  // namespace scan_record

// In the data section and the capture list.
namespace data_record {
constexpr uint32_t blocks = 1;
constexpr uint32_t search_status = 0xFFFF0000;  // SearchStatusRecord
constexpr uint32_t search_params = 0xFFFF0001;  // SearchParamsRecord
constexpr uint32_t moisture_flag = 0xFFFF0002;  // MoistureFlagRecord
constexpr uint32_t capture_end = 0xFFFFFFFF;    // CaptureEnd

// Of their payloads.
constexpr size_t search_status_size = 12;
constexpr size_t search_params_size = 8;
constexpr size_t moisture_flag_size = 4;
}  // namespace data_record

// The numbers of the blocks of a set.
namespace block {
constexpr uint32_t image = 1;
constexpr uint32_t column_profile = 2;
constexpr uint32_t row_profile = 3;
constexpr uint32_t self_channels = 5;
constexpr uint32_t extras[] = {6, 8, 7};  // passed on to the capture list, in this order
constexpr uint32_t highest = 8;
}  // namespace block

namespace scan_kind {
constexpr uint16_t touch = 2;
constexpr uint16_t noise = 16;
}  // namespace scan_kind

}  // namespace vexa::touch
