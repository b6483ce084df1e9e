# Seeds the private tracker of the tests, run once per test run by tools/redmine-teste.sh through
# "rails runner". The ids are the ones the ticket windows use: project 124 for customer tickets,
# the support project 83 (with sub-projects two levels deep), trackers 40, 15 and 8, statuses 1 to
# 8, priority 2 and the custom fields 4 to 7. Prints nothing; writes the keys to the file named by
# ZELT_REDMINE_CHAVES as KEY=VALUE lines.

Setting.rest_api_enabled = '1'
Setting.default_language = 'pt-BR'
Setting.attachment_max_size = '2048' # KB: a bigger file is refused by the tracker itself
Setting.default_projects_tracker_ids = []

def com_id(classe, id, atributos)
  registro = classe.find_by(id: id) || classe.new
  registro.id = id
  atributos.each { |nome, valor| registro.send("#{nome}=", valor) }
  registro.save!
  registro
end

situacoes = {
  1 => 'Nova', 2 => 'Em andamento', 3 => 'Resolvida', 4 => 'Feedback', 5 => 'Fechada',
  6 => 'Rejeitada', 7 => 'Pendente', 8 => 'Pausada'
}
situacoes.each do |id, nome|
  com_id(IssueStatus, id, name: nome, is_closed: [5, 6].include?(id), position: id)
end

{ 1 => 'Baixa', 2 => 'Normal', 3 => 'Alta', 4 => 'Urgente' }.each do |id, nome|
  com_id(IssuePriority, id, name: nome, position: id, is_default: id == 2, active: true)
end

trackers = {
  40 => 'Chamado', 15 => 'Suporte', 8 => 'Backlog'
}.map do |id, nome|
  com_id(Tracker, id, name: nome, default_status_id: 1, position: id)
end

campos = { 4 => 'Empresa', 5 => 'Usuário', 6 => 'Email Solicitante', 7 => 'Sistema' }
campos.each do |id, nome|
  com_id(IssueCustomField, id, name: nome, field_format: 'string', is_for_all: true,
         is_filter: true, searchable: true, visible: true, trackers: trackers,
         max_length: 255)
end

# Every status reachable from every other one, for every role and tracker.
papel = Role.find_by(name: 'Analista') || Role.new(name: 'Analista')
papel.permissions = %i[view_issues add_issues edit_issues add_issue_notes view_issue_watchers
                       add_issue_watchers view_private_notes set_notes_private
                       manage_subtasks]
papel.assignable = true
papel.issues_visibility = 'all'
papel.save!
trackers.each do |t|
  situacoes.each_key do |de|
    situacoes.each_key do |para|
      next if de == para
      WorkflowTransition.find_or_create_by!(tracker_id: t.id, role_id: papel.id,
                                            old_status_id: de, new_status_id: para)
    end
  end
end

def projeto(id, nome, identificador, pai, trackers)
  p = com_id(Project, id, name: nome, identifier: identificador, is_public: false,
             parent_id: nil)
  p.set_parent!(pai) if pai
  p.trackers = trackers
  p.issue_custom_fields = IssueCustomField.all
  p.enabled_module_names = %w[issue_tracking]
  p.save!
  p
end

clientes = projeto(124, 'Tickets Zelt', 'tickets-zelt', nil, trackers.select { |t| t.id == 40 })
suporte = projeto(83, 'Suporte Norvik', 'suporte-norvik', nil, trackers)
desenvolvimento = projeto(84, 'Desenvolvimento', 'desenvolvimento', suporte, trackers)
backup = projeto(85, 'Zelt Backup', 'zelt-backup', desenvolvimento, trackers)
outro = projeto(90, 'Comercial', 'comercial', nil, trackers)

def usuario(id, login, nome, sobrenome, senha, admin: false)
  u = User.find_by(id: id) || User.new
  u.id = id
  u.login = login
  u.firstname = nome
  u.lastname = sobrenome
  u.mail = login.include?('@') ? login : "#{login}@norvik.test"
  u.admin = admin
  u.status = User::STATUS_ACTIVE
  u.password = senha
  u.password_confirmation = senha
  u.must_change_passwd = false
  u.save!
  u
end

senha = ENV.fetch('ZELT_REDMINE_SENHA')
admin = User.find_by(login: 'admin')
admin.password = senha
admin.password_confirmation = senha
admin.must_change_passwd = false
admin.save!

observador = usuario(17, 'suporte', 'Suporte', 'Norvik', senha)
analista = usuario(20, 'analista', 'Ana', 'Analista', senha)
colega = usuario(21, 'colega', 'Carlos', 'Colega', senha)
estranho = usuario(22, 'estranho', 'Ester', 'Estranha', senha)
usuario(30, 'fulano@acme.com.br', 'Fulano', 'de Tal', senha)

def membro(usuario, projeto, papel)
  return if Member.exists?(user_id: usuario.id, project_id: projeto.id)
  Member.create!(principal: usuario, project: projeto, roles: [papel])
end
[observador, analista, colega, estranho].each { |u| membro(u, suporte, papel) }
membro(analista, desenvolvimento, papel)
membro(analista, backup, papel)
membro(analista, outro, papel)
membro(observador, clientes, papel)

chaves = [['ADMIN', admin], ['ANALISTA', analista]].map do |nome, u|
  "#{nome}=#{u.api_key}"
end
File.write(ENV.fetch('ZELT_REDMINE_CHAVES'), chaves.join("\n") + "\n")
