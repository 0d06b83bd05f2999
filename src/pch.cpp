// Precompiled Qt headers shared by every library.
