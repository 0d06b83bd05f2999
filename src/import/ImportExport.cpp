// The DVD Profiler collection import.
