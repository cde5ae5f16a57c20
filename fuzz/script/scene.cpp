/*
 * Plays the steps that change the simulated panel. Touching and lifting edit a copy of the panel's
 * objects and place the whole list again, while the conditions are replaced all at once. Each
 * number is brought into its bounds as it is read.
 */
#include "fuzz/script/scene.h"

namespace vexa::fuzz {
namespace {

constexpr int most_objects = 32;
constexpr double most_counts = 70'000;  // from one end of a sample's range past the other
constexpr double most_nodes = 64;

double counts(Step& step) { return step.real(-most_counts, most_counts); }
double distance(Step& step) { return step.real(-most_nodes, most_nodes); }

void touch(standin::Panel& panel, Step& step) {
  std::vector<standin::Object> objects = panel.objects();
  if (objects.size() == most_objects) return;
  // Braces fix the order of evaluation, so the numbers are taken as the line gives them. A missing
  // fourth one becomes 0.1, not 0.
  objects.push_back({distance(step), distance(step), counts(step), step.real(0.1, most_nodes),
                     step.real(0, most_nodes), distance(step), distance(step)});
  panel.place(objects);
}

void lift(standin::Panel& panel, Step& step) {
  std::vector<standin::Object> objects = panel.objects();
  const int count = step.integer(0, static_cast<int>(objects.size()));
  // New objects go to the end, so the oldest are first. Of 3 objects, "lift 2" leaves the newest,
  // and a bare "lift" removes all.
  objects.erase(objects.begin(), count == 0 ? objects.end() : objects.begin() + count);
  panel.place(objects);
}

void set_conditions(standin::Panel& panel, Step& step) {
  standin::Conditions conditions{counts(step), counts(step), counts(step),
                                 counts(step), counts(step), counts(step)};
  while (step.has_more()) {
    // A group cut short is filled up: a lone 500 gives 500, 1 and 0.
    conditions.interference.push_back(
        {step.integer(0, UINT16_MAX), step.integer(1, UINT16_MAX), counts(step)});
  }
  panel.set_conditions(conditions);
}

constexpr Verb<standin::Panel> panel_verbs[] = {
    {"touch", touch}, {"lift", lift}, {"conditions", set_conditions}};

}  // namespace

bool play_on_panel(standin::Panel& panel, Step& step) {
  return play_step(panel_verbs, panel, step);
}

}  // namespace vexa::fuzz
