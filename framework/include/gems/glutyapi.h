// The GLUT-style callback interface that an application window implements.
#pragma once

namespace gems {

// Every callback does nothing unless overridden.
class glutyAPI {
 public:
  virtual void reshape(int width, int height);
  virtual void display();
  virtual void keyboard(unsigned char key, int x, int y);
  virtual void specialkey(int key, int x, int y);
  virtual void mouse(int button, int state, int x, int y);
  virtual void motion(int x, int y);
  // Part of the interface; the window manager never calls it.
  virtual void passivemotion(int x, int y);
  virtual void idle();
  virtual void init();
  virtual ~glutyAPI() = 0;
};

// Adds release, wheel and drop events after the destructor.
class glutyAPI4 : public glutyAPI {
 public:
  ~glutyAPI4() override = 0;
  virtual void keyboardup(unsigned char key, int x, int y);
  virtual void specialkeyup(int key, int x, int y);
  virtual void mousewheel(int wheel, int direction, int x, int y);
  virtual void drop(int count, const char** paths);
  // Once for each Timer request of the window manager, when its time has come.
  virtual void timer();
};

// Base of a class with one live instance, reachable as ms_singleton.
template <class T>
class singleton {
 public:
  static T* ms_singleton;

 protected:
  singleton() { ms_singleton = static_cast<T*>(this); }
  ~singleton() { ms_singleton = nullptr; }
  singleton(const singleton&) = delete;
  singleton& operator=(const singleton&) = delete;
};

template <class T>
T* singleton<T>::ms_singleton = nullptr;

}  // namespace gems
