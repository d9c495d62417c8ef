select count(*) as n from expence_docum where ddate <= #12/16/2025#
