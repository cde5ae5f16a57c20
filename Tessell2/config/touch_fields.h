// The touch settings, in the order in which every file format holds them.
#pragma once

#include <algorithm>

#include "Tessell2/config/field.h"

namespace vexa::engine {

inline constexpr std::array all_touch_fields{
    VEXA_TOUCH_FIELD(FrameRate_Active),
    VEXA_TOUCH_FIELD(FrameRate_Idle),
    VEXA_TOUCH_FIELD(T_IdleOut),
    VEXA_TOUCH_FIELD(TouchRptMode),
    VEXA_TOUCH_FIELD(MaxFinger),
    VEXA_TOUCH_FIELD(DiscreteButton),
    VEXA_TOUCH_FIELD(X_Range),
    VEXA_TOUCH_FIELD(Y_Range),
    VEXA_TOUCH_FIELD(FramesApplied4_ThMov0),
    VEXA_TOUCH_FIELD(Threshold_Movement1),
    VEXA_TOUCH_FIELD(Threshold_Movement0),
    VEXA_TOUCH_FIELD(water_rejection),
    VEXA_TOUCH_FIELD(GainConfig),
    VEXA_TOUCH_FIELD(BaselineControl),
    VEXA_TOUCH_FIELD(DefaultScanFrequency),
    VEXA_TOUCH_FIELD(man_test_frequency),
    VEXA_TOUCH_FIELD(NorSensitivityThres),
    VEXA_TOUCH_FIELD(HighSensitivityThres),
    VEXA_TOUCH_FIELD(TrackThreshold),
    VEXA_TOUCH_FIELD(Freq_Hoping_Interval),
    VEXA_TOUCH_FIELD(default_freq_hopping_interval).read_unsigned(),
    VEXA_TOUCH_FIELD(Buttonthresh_Pressed),
    VEXA_TOUCH_FIELD(Buttonthresh_Release),
    VEXA_TOUCH_FIELD(F2F1_Percentage).read_unsigned(),
    VEXA_TOUCH_FIELD(MTC_bitmap),
    VEXA_TOUCH_FIELD(Freq_Hoping_NoiseThd),
    VEXA_TOUCH_FIELD(DSPThread_PosTouch),
    VEXA_TOUCH_FIELD(DSPThread_NegTouch),
    VEXA_TOUCH_FIELD(DSPThread_Stylus),
    VEXA_TOUCH_FIELD(BaselineThreshold_Positive).read_unsigned(),
    VEXA_TOUCH_FIELD(BaselineThreshold_Negative).read_unsigned(),
    VEXA_TOUCH_FIELD(Finger_Energy_Min).read_unsigned(),
    VEXA_TOUCH_FIELD(Stylus_peak_min).read_unsigned(),
    VEXA_TOUCH_FIELD(HoverPeak_Thd).read_unsigned(),
    VEXA_TOUCH_FIELD(HoverLiftPeak_Thd).read_unsigned(),
    VEXA_TOUCH_FIELD(Threshold_Noise_Min).read_unsigned(),
    VEXA_TOUCH_FIELD(Threshold_Noise_Max).read_unsigned(),
    VEXA_TOUCH_FIELD(Threshold_Max).read_unsigned(),
    VEXA_TOUCH_FIELD(Threshold_Edge_Max).read_unsigned(),
    VEXA_TOUCH_FIELD(Edge_swipe_snap_ratio).read_unsigned(),
    VEXA_TOUCH_FIELD(Palm_Det_Threshold).read_unsigned(),
    VEXA_TOUCH_FIELD(PalmGuard).read_unsigned(),
    VEXA_TOUCH_FIELD(DebounceThreshold).read_unsigned(),
    VEXA_TOUCH_FIELD(Debounceframes2ignore).read_unsigned(),
    VEXA_TOUCH_FIELD(Debounceframes2ignore_Clean).read_unsigned(),
    VEXA_TOUCH_FIELD(GripVirtualRegionCfg).read_unsigned(),
    VEXA_TOUCH_FIELD(MaxThdSlope).read_unsigned(),
    VEXA_TOUCH_FIELD(MaxThdOffset).read_unsigned(),
    VEXA_TOUCH_FIELD(esd_pixel_thd).read_unsigned(),
    VEXA_TOUCH_FIELD(comp_x_finger),
    VEXA_TOUCH_FIELD(comp_y_finger),
    VEXA_TOUCH_FIELD(comp_x_stylus),
    VEXA_TOUCH_FIELD(comp_y_stylus),
};

template <size_t Count>
consteval auto touch_fields_without(const std::string_view (&keys)[Count]) {
  std::array<Field, all_touch_fields.size() - Count> kept;
  std::copy_if(all_touch_fields.begin(), all_touch_fields.end(), kept.begin(),
               [&](const Field& field) { return std::count(keys, keys + Count, field.key) == 0; });
  return kept;
}

}  // namespace vexa::engine
