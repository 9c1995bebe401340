#pragma once
// What the server counts for its operator, served at /metrics in Prometheus' text format:
// counters, gauges and histograms, each a family with at most one label. A family is declared
// once, with its help line; a series of it exists from its first count (or its declaration, for
// the label values named then), so a rate over it starts at zero rather than at the first event.
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sb::server {

class Metrics {
 public:
  void DeclareCounter(const std::string& name, const std::string& help, const std::string& label = "",
                      std::initializer_list<const char*> values = {});
  void DeclareGauge(const std::string& name, const std::string& help);
  // bounds: the buckets' upper bounds, ascending (+Inf is added).
  void DeclareHistogram(const std::string& name, const std::string& help, const std::string& label,
                        std::vector<double> bounds);

  // Each ignores a name that was not declared: a miscount must never stop a request.
  void Add(const std::string& name, const std::string& labelValue = "", double amount = 1);
  void Set(const std::string& name, double value);
  void Observe(const std::string& name, const std::string& labelValue, double value);

  std::string Render() const;

 private:
  struct Series {
    double value = 0;  // a counter's or gauge's; a histogram's sum
    std::vector<uint64_t> buckets;  // a histogram's counts per bound, not yet cumulative
    uint64_t count = 0;
  };
  struct Family {
    std::string help, type, label;
    std::vector<double> bounds;
    std::map<std::string, Series> series;  // by label value ("" when the family has no label)
  };
  Series& SeriesOf(Family& family, const std::string& labelValue);
  void RenderFamily(std::string& out, const std::string& name, const Family& family) const;

  mutable std::mutex mutex_;
  std::map<std::string, Family> families_;
};

}  // namespace sb::server
