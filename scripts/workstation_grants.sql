-- The least rights a workstation's login needs to print on a shop's server:
-- every table read; the documents' stamps, web tasks, customer-relations
-- links and tags written, and the marks the listings leave (a stock batch
-- printed, a job's or an estimate's analysis printed, a client's turnover,
-- the shop-floor declaration). Run by the owner of the database's tables
-- (the login that copied the database there), with the login to grant:
--
--   psql "service=tolvan user=tolvan_owner" -v login=ws1 -f scripts/workstation_grants.sql
--
-- A login granted only SELECT on every table prints listings and no
-- document. Safe to run again.
\set ON_ERROR_STOP on
\set QUIET on

-- Every table of the database's schema.
SELECT format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO %I', current_schema(), :'login') \gexec

-- The documents' stamps and links, web tasks, tags and stock batches.
-- Taking a new number locks its table against other writers, which asks
-- for UPDATE or DELETE on it; a new row's id (an identity) asks for no more.
SELECT format('GRANT INSERT, UPDATE, DELETE ON TABLE %I TO %I', t, :'login')
  FROM unnest(ARRAY['header', 'orders', 'quotes', 'stockheader', 'webtask', 'crmlinks', 'activity',
                    'tagfile_']) AS t \gexec

-- The client report's turnover and the shop-floor report's declaration:
-- those fields alone.
SELECT format('GRANT UPDATE (yeartodate, turnover) ON TABLE client TO %I', :'login') \gexec
SELECT format('GRANT UPDATE (vizdeclaration) ON TABLE defaults TO %I', :'login') \gexec
