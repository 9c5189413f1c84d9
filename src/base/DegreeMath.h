// Trigonometry in degrees, as the game measures every angle.
#pragma once

#include <cmath>

// Despite its name this is pi in radians; every function below converts with PI_DEG / 180, so
// Sin(90) computes sin(pi/2) = 1.
constexpr double PI_DEG = 3.14159265358979323846;

inline double Sin(double deg) { return std::sin(deg * PI_DEG / 180.0); }
inline double Cos(double deg) { return std::cos(deg * PI_DEG / 180.0); }
inline double Tan(double deg) { return std::tan(deg * PI_DEG / 180.0); }
// The inverse functions answer in degrees, so ATan2(1, 1) gives 45.
inline double ATan(double x) { return std::atan(x) * 180.0 / PI_DEG; }
inline double ATan2(double y, double x) { return std::atan2(y, x) * 180.0 / PI_DEG; }
