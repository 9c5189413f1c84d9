// One star of the background: a position before projection and a depth.
#pragma once

class TStar {
 public:
  float X = 0;  ///< pixels right of the screen centre, before projection; within -400..400
  float Y = 0;  ///< pixels below the screen centre, before projection; within -300..300
  float Z = 0;  ///< depth, from 0.4 (near) to 1.0 (far)
};
