/* Groups of the demonstration installation; the first user is added by the set-up. */
insert into GRUPOS (CODIGO_GR, DESC_GR) values ('01', 'ADMINISTRAÇÃO');
insert into GRUPOS (CODIGO_GR, DESC_GR) values ('02', 'PRODUÇÃO');
insert into MENU (ID_MN, NOME_MN, DESCRICAO_MN) values (0, 'MM_Menu', 'Menu principal');
