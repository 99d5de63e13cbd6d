// Rolling history of the newest samples for the HUD graphs.
#pragma once

#include <cstddef>
#include <deque>

namespace vorix::app {

class SampleHistory {
public:
    explicit SampleHistory(std::size_t max_len = 60) : max_len_(max_len) {}

    void push(float value) {
        while (!values_.empty() && values_.size() >= max_len_) values_.pop_front();
        values_.push_back(value);
    }
    const std::deque<float>& values() const { return values_; }
    std::size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    std::size_t max_len() const { return max_len_; }
    float back() const { return values_.back(); }

private:
    std::size_t max_len_;
    std::deque<float> values_;
};

}  // namespace vorix::app
