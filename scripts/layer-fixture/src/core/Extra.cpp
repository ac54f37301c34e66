// compiled into the stage by its CMakeLists
