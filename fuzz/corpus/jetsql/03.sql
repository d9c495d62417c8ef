DELETE menutr1.* From menutr1
