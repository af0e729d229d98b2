#pragma once

// A local frame of dimension d: an origin and d axes. This is the part of a
// frame that its readers use (items and geometres placed in it); the frames
// a motion model builds and moves derive from it. It sits below every family
// that reads a frame, so that none of them needs the motion family itself.

class RepereDefaut
{
public:
  virtual ~RepereDefaut() = default;
  virtual int donneDimension() const = 0;
  // The frame's own arrays, not copies: a reader that keeps the address sees
  // every later move of the frame. The origin holds d values, the axes d x d
  // row by row (row 0 is the first axis).
  virtual const double* donneOrigine() const = 0;
  virtual const double* donneAxes() const = 0;
};
