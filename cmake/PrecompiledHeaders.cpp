// Holds the precompiled headers that every library and test of the suite reuses (see Precompiled.cmake).
