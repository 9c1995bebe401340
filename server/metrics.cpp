/*
 * Keeps metric families by name behind one mutex and renders them as Prometheus text. Declaring a
 * family fixes its type, label and bounds; Add, Set and Observe then look it up and change one
 * series, doing nothing if the name is missing or of another type. Histogram buckets are stored as
 * separate counts and summed up only while rendering.
 */
#include "server/metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sb::server {

namespace {

// Shortest text that reads back as the same double; Prometheus spells infinity +Inf.
std::string Number(double value) {
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  char text[32];
  // Tries ever more digits until the text reads back equal: 0.1 stops at one digit, 0.25 at two.
  // NaN never equals itself, so it ends at the 17-digit stop.
  for (int digits = 1;; ++digits) {  // 17 digits always read back
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    double back = 0;
    if (digits == 17 || (std::sscanf(text, "%lf", &back) == 1 && back == value)) return text;
  }
}

// Label values are ours (reasons, verdicts, operations), but escaped as the format asks all the same.
std::string Quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '\\' || c == '"') out += '\\';
    // A raw newline would end the sample's line early, so backslash and n are written in its
    // place.
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// Labels("operation", "find", "0.005") gives {operation="find",le="0.005"}; with neither a label
// nor le the result is empty, without braces.
std::string Labels(const std::string& label, const std::string& value, const std::string& le = "") {
  std::string parts;
  if (!label.empty()) parts = label + "=" + Quoted(value);
  if (!le.empty()) parts += (parts.empty() ? "" : ",") + std::string("le=") + Quoted(le);
  return parts.empty() ? "" : "{" + parts + "}";
}

}  // namespace

void Metrics::DeclareCounter(const std::string& name, const std::string& help, const std::string& label,
                             std::initializer_list<const char*> values) {
  std::lock_guard lock(mutex_);
  Family& f = families_[name];
  // Declaring a name again replaces the family and drops its counts.
  f = {help, "counter", label, {}, {}};
  if (label.empty()) f.series[""];
  for (const char* v : values) f.series[v];
}

void Metrics::DeclareGauge(const std::string& name, const std::string& help) {
  std::lock_guard lock(mutex_);
  families_[name] = {help, "gauge", "", {}, {{"", {}}}};
}

void Metrics::DeclareHistogram(const std::string& name, const std::string& help, const std::string& label,
                               std::vector<double> bounds) {
  std::lock_guard lock(mutex_);
  // Both the binary search in Observe and the running sum in RenderFamily need ascending bounds.
  std::sort(bounds.begin(), bounds.end());
  Family& f = families_[name];
  f = {help, "histogram", label, std::move(bounds), {}};
  if (label.empty()) SeriesOf(f, "");
}

// Finds or creates a series; the caller must hold mutex_. A new histogram series gets one zeroed
// bucket per bound here, so Observe can index it at once.
Metrics::Series& Metrics::SeriesOf(Family& family, const std::string& labelValue) {
  Series& s = family.series[labelValue];
  if (family.type == "histogram" && s.buckets.empty()) s.buckets.assign(family.bounds.size(), 0);
  return s;
}

void Metrics::Add(const std::string& name, const std::string& labelValue, double amount) {
  std::lock_guard lock(mutex_);
  auto it = families_.find(name);
  if (it != families_.end() && it->second.type == "counter") SeriesOf(it->second, labelValue).value += amount;
}

void Metrics::Set(const std::string& name, double value) {
  std::lock_guard lock(mutex_);
  auto it = families_.find(name);
  if (it != families_.end() && it->second.type == "gauge") SeriesOf(it->second, "").value = value;
}

void Metrics::Observe(const std::string& name, const std::string& labelValue, double value) {
  std::lock_guard lock(mutex_);
  auto it = families_.find(name);
  if (it == families_.end() || it->second.type != "histogram") return;
  Family& f = it->second;
  Series& s = SeriesOf(f, labelValue);
  auto bucket = std::lower_bound(f.bounds.begin(), f.bounds.end(), value);  // le: a bound holds its equal
  // With bounds 0.001, 0.0025 and 0.005, a value of 0.003 goes to index 2. One above the last
  // bound has no bucket and is seen in count alone.
  if (bucket != f.bounds.end()) ++s.buckets[static_cast<size_t>(bucket - f.bounds.begin())];
  s.value += value;
  ++s.count;
}

void Metrics::RenderFamily(std::string& out, const std::string& name, const Family& f) const {
  out += "# HELP " + name + " " + f.help + "\n# TYPE " + name + " " + f.type + "\n";
  for (const auto& [value, s] : f.series) {
    if (f.type != "histogram") {
      out += name + Labels(f.label, value) + " " + Number(s.value) + "\n";
      continue;
    }
    // The format wants cumulative buckets: stored counts 2, 1, 0 with a count of 4 print as 2, 3,
    // 3 and then 4 for +Inf.
    uint64_t below = 0;
    for (size_t i = 0; i < f.bounds.size(); ++i) {
      below += s.buckets[i];
      out += name + "_bucket" + Labels(f.label, value, Number(f.bounds[i])) + " " + std::to_string(below) + "\n";
    }
    out += name + "_bucket" + Labels(f.label, value, "+Inf") + " " + std::to_string(s.count) + "\n";
    out += name + "_sum" + Labels(f.label, value) + " " + Number(s.value) + "\n";
    out += name + "_count" + Labels(f.label, value) + " " + std::to_string(s.count) + "\n";
  }
}

std::string Metrics::Render() const {
  // Held for the whole text, so a histogram's buckets, sum and count agree; updates wait
  // meanwhile.
  std::lock_guard lock(mutex_);
  std::string out;
  for (const auto& [name, family] : families_) RenderFamily(out, name, family);
  return out;
}

}  // namespace sb::server
