select sum(iif(status=0,proz1,proz2)) as s from rasps_call
