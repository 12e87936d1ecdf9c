#ifndef CAMLINK_CONSUMER_HOST_LOG_H_
#define CAMLINK_CONSUMER_HOST_LOG_H_

#include <string>
#include <vector>

// The lines the consumer's host logger received, as "<level> <line>".
const std::vector<std::string>& HostLogLines();

#endif  // CAMLINK_CONSUMER_HOST_LOG_H_
